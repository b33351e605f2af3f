#version 430 core

struct Material {
    vec3 coeff; // ambient, diffuse and specular strength
    vec3 diffuseColor;
    float shininess;
    sampler2D diffuseTxt;
    sampler2D normalTxt;
    int useDiffTxt;
    int useNormTxt;
    vec3 uvScaling;
};

struct Light {
    vec4 position;    // w 0: direction of travel; w 1: position
    vec3 color;
    vec4 attenuation; // constant, linear, quadratic
};

layout(std140, binding = 3) uniform Lights {
    Light lights[2];
};

uniform Material material;
uniform float numLights;
uniform vec3 viewPos;
uniform mat4 lightVP[2];
uniform sampler2D shadowMap;
uniform samplerCube shadowCube;
uniform float farPlane;

in vec3 worldPos;
in vec3 worldNormal;
in vec3 worldTangent;
in vec2 uv;

out vec4 fragColor;

// World units covered by one texel of the directional shadow map.
const float SHADOW_TEXEL = 30.0 / 1024.0;

vec3 surfaceNormal(vec2 st)
{
    vec3 n = normalize(worldNormal);
    if (material.useNormTxt == 0)
        return n;
    vec3 t = worldTangent - n * dot(n, worldTangent);
    float len = length(t);
    // Degenerate texture coordinates leave some vertices without a usable tangent.
    if (!(len > 1e-5) || isinf(len))
        return n;
    t /= len;
    vec3 b = cross(n, t);
    vec3 m = texture(material.normalTxt, st).xyz * 2.0 - 1.0;
    return normalize(mat3(t, b, n) * m);
}

// Fraction of the directional light that reaches the point: a bilinear
// 2x2 comparison from one gather. The position is pushed along the normal by
// about a texel so that surfaces do not shadow themselves.
float directionalLit(vec3 n, vec3 toLight)
{
    float slope = 1.0 - clamp(dot(n, toLight), 0.0, 1.0);
    vec3 p = worldPos + n * SHADOW_TEXEL * (1.0 + 2.0 * slope);
    vec3 c = (lightVP[0] * vec4(p, 1.0)).xyz * 0.5 + 0.5;
    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0))))
        return 1.0;
    vec2 size = vec2(textureSize(shadowMap, 0));
    vec2 st = c.xy * size - 0.5;
    vec2 f = fract(st);
    vec4 depth = textureGather(shadowMap, (floor(st) + 1.0) / size, 0);
    vec4 lit = step(vec4(c.z - 0.0008), depth);
    // Gather order: (0,1), (1,1), (1,0), (0,0).
    return mix(mix(lit.w, lit.z, f.x), mix(lit.x, lit.y, f.x), f.y);
}

// Fraction of the point light that reaches the point, from the distance map.
float pointLit(vec3 n, vec3 lightPos)
{
    vec3 d = worldPos + n * 0.04 - lightPos;
    float dist = length(d);
    if (dist >= farPlane)
        return 1.0;
    float bias = 0.04 + 0.004 * dist;
    // A small cross of taps softens the cube map's texel steps.
    vec3 axis = abs(d.x) > abs(d.y) ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u = normalize(cross(d, axis)) * dist * 0.0025;
    vec3 v = normalize(cross(d, u)) * dist * 0.0025;
    float lit = 0.0;
    lit += step(dist - bias, texture(shadowCube, d + u).r * farPlane);
    lit += step(dist - bias, texture(shadowCube, d - u).r * farPlane);
    lit += step(dist - bias, texture(shadowCube, d + v).r * farPlane);
    lit += step(dist - bias, texture(shadowCube, d - v).r * farPlane);
    return lit * 0.25;
}

void main()
{
    vec2 st = uv * material.uvScaling.xy;
    vec3 base = material.diffuseColor;
    if (material.useDiffTxt != 0)
        base *= texture(material.diffuseTxt, st).rgb;

    vec3 n = surfaceNormal(st);
    vec3 toEye = normalize(viewPos - worldPos);

    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    int count = clamp(int(numLights + 0.5), 0, 2);
    for (int i = 0; i < count; ++i) {
        Light light = lights[i];
        vec3 toLight;
        float amount;
        if (light.position.w == 0.0) {
            toLight = normalize(-light.position.xyz);
            float nl = dot(n, toLight);
            if (nl <= 0.0)
                continue;
            amount = directionalLit(n, toLight);
        } else {
            vec3 offset = light.position.xyz - worldPos;
            float dist = length(offset);
            if (dist >= farPlane)
                continue; // the falloff has left less than one percent here
            toLight = offset / dist;
            if (dot(n, toLight) <= 0.0)
                continue;
            vec3 a = light.attenuation.xyz;
            amount = pointLit(n, light.position.xyz) / (a.x + a.y * dist + a.z * dist * dist);
        }
        if (amount <= 0.0)
            continue;
        vec3 h = normalize(toLight + toEye);
        diffuse += light.color * (amount * max(dot(n, toLight), 0.0));
        specular += light.color * (amount * pow(max(dot(n, h), 0.0), max(material.shininess, 1.0)));
    }

    vec3 k = material.coeff;
    vec3 color = base * (k.x + k.y * diffuse) + k.z * specular;
    fragColor = vec4(color, 1.0);
}
