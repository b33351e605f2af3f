#version 430 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aInstanceModel; // locations 3 to 6
layout(location = 7) in vec3 aInstanceColor;

uniform mat4 viewProj;

out vec3 worldPos;
out vec3 worldNormal;
out vec3 instanceColor;
out vec2 uv;

void main()
{
    // The instance matrices are world matrices: no per-object model here.
    vec4 world = aInstanceModel * vec4(aPosition, 1.0);
    worldPos = world.xyz;
    worldNormal = mat3(aInstanceModel) * aNormal;
    instanceColor = aInstanceColor;
    uv = aUv;
    gl_Position = viewProj * world;
}
