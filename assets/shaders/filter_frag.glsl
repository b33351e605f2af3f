#version 430 core
uniform sampler2D text;
uniform float threshold;

in vec2 texCoord;
out vec4 color;

void main() {
    vec3 c = texture(text, texCoord).rgb;
    float brightness = dot(c, vec3(0.2126, 0.7152, 0.0722));
    color = brightness > threshold ? vec4(c, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
