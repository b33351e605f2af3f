#version 430 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aTangent;

uniform mat4 model;
uniform mat4 viewProj;

out vec3 worldPos;
out vec3 worldNormal;
out vec3 worldTangent;
out vec2 uv;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 linear = mat3(model);
    worldPos = world.xyz;
    // The inverse transpose keeps normals upright under non-uniform scale.
    worldNormal = transpose(inverse(linear)) * aNormal;
    worldTangent = linear * aTangent;
    uv = aUv;
    gl_Position = viewProj * world;
}
