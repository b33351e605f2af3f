#version 430 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tangent;

uniform mat4 model;
uniform mat4 viewProj;

out vec3 worldNormal;
out vec2 texCoord;

void main() {
    worldNormal = mat3(model) * normal;
    texCoord = uv;
    gl_Position = viewProj * model * vec4(position, 1.0);
}
