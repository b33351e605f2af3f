#version 430 core
uniform vec3 viewPos;

in vec3 particleColor;
out vec4 color;

void main() {
    color = vec4(particleColor, 1.0);
}
