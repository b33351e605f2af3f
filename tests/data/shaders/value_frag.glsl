#version 430 core
uniform vec4 tint;
uniform mat4 lookup;

out vec4 color;

void main() {
    color = tint + lookup[1];
}
