#version 430 core
out vec4 color;

void main() {
    color = undeclared;
}
