#version 430 core

// Blinn-Phong lighting from the light block, with the directional light's
// shadow map and the point light's distance cube map. Written without
// branches: a software rasteriser runs both sides of every branch anyway.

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
uniform sampler2D shadowMap;
uniform samplerCube shadowCube;
uniform float farPlane;

in vec3 worldPos;
in vec3 worldNormal;
in vec3 worldTangent;
in vec2 uv;
in vec3 shadowCoord;

out vec4 fragColor;

vec3 surfaceNormal(vec2 st)
{
    vec3 n = normalize(worldNormal);
    vec3 t = worldTangent - n * dot(n, worldTangent);
    float len = length(t);
    // Degenerate texture coordinates leave some vertices without a usable
    // tangent; those keep the plain normal.
    float usable = float(material.useNormTxt != 0 && len > 1e-5 && !isinf(len) && !isnan(len));
    t = usable > 0.0 ? t / len : vec3(1.0, 0.0, 0.0);
    vec3 m = texture(material.normalTxt, st).xyz * 2.0 - 1.0;
    vec3 mapped = mat3(t, cross(n, t), n) * m;
    return normalize(mix(n, mapped, usable));
}

// Fraction of the directional light that reaches the point: a bilinear
// 2x2 comparison from one gather.
float directionalLit()
{
    vec3 c = shadowCoord;
    vec2 size = vec2(textureSize(shadowMap, 0));
    vec2 st = c.xy * size - 0.5;
    vec2 f = fract(st);
    vec4 depth = textureGather(shadowMap, (floor(st) + 1.0) / size, 0);
    vec4 lit = step(vec4(c.z - 0.0008), depth);
    // Gather order: (0,1), (1,1), (1,0), (0,0).
    float shade = mix(mix(lit.w, lit.z, f.x), mix(lit.x, lit.y, f.x), f.y);
    // Outside the shadow box everything is lit.
    bool inside = all(greaterThanEqual(c, vec3(0.0))) && all(lessThanEqual(c, vec3(1.0)));
    return inside ? shade : 1.0;
}

// Near plane of the point light's cube map.
const float CUBE_NEAR = 1.0;

// Fraction of the point light that reaches the point. Each cube face holds
// perspective depth; along one ray from the light the distance on the face's
// axis grows with the true distance, so the two can be compared there.
float pointLit(vec3 n, vec3 lightPos)
{
    vec3 d = worldPos + n * 0.04 - lightPos;
    vec3 a = abs(d);
    float axial = max(max(a.x, a.y), a.z);
    float stored = texture(shadowCube, d).r * 2.0 - 1.0;
    float f = farPlane;
    float occluder = 2.0 * f * CUBE_NEAR / (f + CUBE_NEAR - stored * (f - CUBE_NEAR));
    float bias = 0.04 + 0.004 * axial;
    return (axial < f && axial - bias > occluder) ? 0.0 : 1.0;
}

void main()
{
    vec2 st = uv * material.uvScaling.xy;
    vec3 base = material.diffuseColor;
    base *= mix(vec3(1.0), texture(material.diffuseTxt, st).rgb, float(material.useDiffTxt != 0));

    vec3 n = surfaceNormal(st);
    vec3 toEye = normalize(viewPos - worldPos);
    int count = clamp(int(numLights + 0.5), 0, 2);

    // One shadow lookup per map: the directional map for directional
    // lights, the cube map around the point light for point lights.
    vec3 pointPos = vec3(0.0);
    for (int i = 0; i < count; ++i)
        pointPos = mix(pointPos, lights[i].position.xyz, lights[i].position.w);
    float dirLit = directionalLit();
    float cubeLit = pointLit(n, pointPos);

    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < count; ++i) {
        vec4 position = lights[i].position;
        vec3 a = lights[i].attenuation.xyz;
        vec3 offset = mix(-position.xyz, position.xyz - worldPos, position.w);
        float dist = length(offset);
        vec3 toLight = offset / max(dist, 1e-4);
        float falloff = 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-4);
        float amount = mix(dirLit, cubeLit * falloff, position.w);
        float nl = max(dot(n, toLight), 0.0);
        vec3 h = normalize(toLight + toEye);
        float spec = pow(max(dot(n, h), 0.0), max(material.shininess, 1.0)) * float(nl > 0.0);
        diffuse += lights[i].color * (amount * nl);
        specular += lights[i].color * (amount * spec);
    }

    vec3 k = material.coeff;
    fragColor = vec4(base * (k.x + k.y * diffuse) + k.z * specular, 1.0);
}
