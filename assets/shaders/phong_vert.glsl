#version 430 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aTangent;

uniform mat4 model;
uniform mat4 viewProj;
uniform mat4 lightVP[2];

out vec3 worldPos;
out vec3 worldNormal;
out vec3 worldTangent;
out vec2 uv;
// Where the point falls in the directional shadow map, pushed out along the
// normal by a texel and a half so that a surface never shadows itself.
out vec3 shadowCoord;

// World units covered by one texel of the directional shadow map.
const float SHADOW_TEXEL = 30.0 / 1024.0;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 linear = mat3(model);
    worldPos = world.xyz;
    // The inverse transpose keeps normals upright under non-uniform scale.
    worldNormal = transpose(inverse(linear)) * aNormal;
    worldTangent = linear * aTangent;
    uv = aUv;
    vec3 pushed = worldPos + normalize(worldNormal) * (1.5 * SHADOW_TEXEL);
    shadowCoord = (lightVP[0] * vec4(pushed, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = viewProj * world;
}
