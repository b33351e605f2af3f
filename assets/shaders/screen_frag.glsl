#version 430 core

uniform sampler2D text;

in vec2 uv;
out vec4 fragColor;

void main()
{
    // Opaque, so that blending leaves exactly the image.
    fragColor = vec4(texture(text, uv).rgb, 1.0);
}
