#version 430 core
uniform sampler2D text;

in vec2 texCoord;
out vec4 color;

void main() {
    color = vec4(texture(text, texCoord).rgb, 1.0);
}
