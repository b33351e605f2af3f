#version 430 core

uniform sampler2D text;
uniform vec3 textColor;

in vec2 uv;
out vec4 fragColor;

void main()
{
    // The glyph's coverage is the alpha: blending draws the letter over the image.
    fragColor = vec4(textColor, texture(text, uv).r);
}
