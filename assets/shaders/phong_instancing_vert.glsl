#version 430 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in mat4 instanceModel;
layout(location = 7) in vec3 instanceColor;

uniform mat4 viewProj;

out vec3 particleColor;

void main() {
    particleColor = instanceColor;
    gl_Position = viewProj * instanceModel * vec4(position, 1.0);
}
