#version 430 core
uniform sampler2D text;
uniform vec2 dir;
uniform float amount;

in vec2 texCoord;
out vec4 color;

void main() {
    vec2 stepSize = dir / vec2(textureSize(text, 0)) * amount;
    vec3 sum = texture(text, texCoord).rgb * 0.4;
    sum += texture(text, texCoord + stepSize).rgb * 0.3;
    sum += texture(text, texCoord - stepSize).rgb * 0.3;
    color = vec4(sum, 1.0);
}
