#version 430 core

uniform sampler2D text;

in vec2 uv;
out vec4 fragColor;

void main()
{
    // The image has the viewport's size: one texel per pixel. Opaque, so
    // that blending leaves exactly the image.
    fragColor = vec4(texelFetch(text, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
}
