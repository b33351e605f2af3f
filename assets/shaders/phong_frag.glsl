#version 430 core
struct Material {
    vec3 coeff;
    vec3 diffuseColor;
    float shininess;
    sampler2D diffuseTxt;
    sampler2D normalTxt;
    int useDiffTxt;
    int useNormTxt;
    vec2 uvScaling;
};

uniform Material material;
uniform float numLights;
uniform vec3 viewPos;

in vec3 worldNormal;
in vec2 texCoord;
out vec4 color;

void main() {
    vec3 base = material.diffuseColor;
    if (material.useDiffTxt == 1) {
        base *= texture(material.diffuseTxt, texCoord * material.uvScaling).rgb;
    }
    float diffuse = max(dot(normalize(worldNormal), normalize(vec3(0.3, 1.0, 0.2))), 0.0);
    color = vec4(base * (0.3 + 0.7 * diffuse), 1.0);
}
