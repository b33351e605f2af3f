#version 430 core
uniform sampler2D text;
uniform vec3 textColor;

in vec2 texCoord;
out vec4 color;

void main() {
    color = vec4(textColor, texture(text, texCoord).r);
}
