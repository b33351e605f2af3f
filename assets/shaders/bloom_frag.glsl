#version 430 core
uniform sampler2D scene;
uniform sampler2D bloomBlur;
uniform float exposure;

in vec2 texCoord;
out vec4 color;

void main() {
    vec3 hdr = texture(scene, texCoord).rgb + texture(bloomBlur, texCoord).rgb;
    color = vec4(vec3(1.0) - exp(-hdr * exposure), 1.0);
}
