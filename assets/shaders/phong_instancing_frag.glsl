#version 430 core

struct Material {
    vec3 coeff; // ambient, diffuse and specular strength
    vec3 diffuseColor;
    float shininess;
    sampler2D diffuseTxt;
    sampler2D specularTxt;
    int useDiffTxt;
    int useSpecTxt;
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

in vec3 worldPos;
in vec3 worldNormal;
in vec3 instanceColor;
in vec2 uv;

out vec4 fragColor;

void main()
{
    vec2 st = uv * material.uvScaling.xy;
    // Particle colours fade past black at the end of their life.
    vec3 base = max(instanceColor, vec3(0.0));
    if (material.useDiffTxt != 0)
        base *= texture(material.diffuseTxt, st).rgb;
    float specularMap = material.useSpecTxt != 0 ? texture(material.specularTxt, st).r : 1.0;

    // The coefficients follow the first particle's colour; the particles
    // keep some light of their own so that a burst never turns black at once.
    vec3 k = max(material.coeff, vec3(0.0));
    float ambient = max(k.x, 0.35);
    float diffuseK = max(k.y, 0.5);

    vec3 n = normalize(worldNormal);
    vec3 toEye = normalize(viewPos - worldPos);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    int count = clamp(int(numLights + 0.5), 0, 2);
    for (int i = 0; i < count; ++i) {
        Light light = lights[i];
        vec3 toLight;
        float amount = 1.0;
        if (light.position.w == 0.0) {
            toLight = normalize(-light.position.xyz);
        } else {
            vec3 offset = light.position.xyz - worldPos;
            float dist = length(offset);
            toLight = offset / max(dist, 1e-4);
            vec3 a = light.attenuation.xyz;
            amount = 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-4);
        }
        float nl = max(dot(n, toLight), 0.0);
        vec3 h = normalize(toLight + toEye);
        diffuse += light.color * (amount * nl);
        specular += light.color * (amount * pow(max(dot(n, h), 0.0), max(material.shininess, 1.0)));
    }

    vec3 color = base * (ambient + diffuseK * diffuse) + k.z * specularMap * specular;
    fragColor = vec4(color, 1.0);
}
