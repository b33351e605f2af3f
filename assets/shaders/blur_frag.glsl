#version 430 core

// One direction of a separable Gaussian blur. "amount" stretches the kernel:
// 0 leaves the image as it is, 1 spreads it over about eight texels each side.
uniform sampler2D text;
uniform int dir;
uniform float amount;

in vec2 uv;
out vec4 fragColor;

// A 9-texel Gaussian read in five taps: each outer tap sits between two
// texels so that linear filtering averages them with the right weights.
const float OFFSET1 = 1.3846153846;
const float OFFSET2 = 3.2307692308;
const float WEIGHT0 = 0.2270270270;
const float WEIGHT1 = 0.3162162162;
const float WEIGHT2 = 0.0702702703;
const float SPREAD = 2.0;

void main()
{
    vec3 centre = texture(text, uv).rgb;
    if (amount <= 0.0) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    vec2 axis = dir == 0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 stride = axis * (SPREAD * amount) / vec2(textureSize(text, 0));
    vec3 sum = centre * WEIGHT0;
    sum += (texture(text, uv + stride * OFFSET1).rgb + texture(text, uv - stride * OFFSET1).rgb) * WEIGHT1;
    sum += (texture(text, uv + stride * OFFSET2).rgb + texture(text, uv - stride * OFFSET2).rgb) * WEIGHT2;
    fragColor = vec4(sum, 1.0);
}
