#version 430 core
layout(location = 0) in vec3 position;

uniform float value;

void main() {
    gl_Position = vec4(position * value, 1.0);
}
