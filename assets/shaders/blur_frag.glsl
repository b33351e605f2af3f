#version 430 core

// One direction of a separable Gaussian-like blur over a screen-sized image.
// "amount" sets the reach: 0 leaves the image as it is, 1 (the bloom passes)
// spreads a texel over five texels each side, and values between (the end
// screens) stretch the kernel smoothly.
uniform sampler2D text;
uniform int dir;
uniform float amount;

in vec2 uv;
out vec4 fragColor;

// At full amount the taps land on whole texels (0, 2 and 5 away): plain
// fetches are the cheapest reads, and repeated passes fill every texel in
// between because 2 and 5 share no factor.
const int NEAR = 2;
const int FAR = 5;
const float W0 = 0.30;
const float W1 = 0.22;
const float W2 = 0.13;

// Between 0 and 1 the kernel is a 9-texel Gaussian read in five filtered taps.
const float OFFSET1 = 1.3846153846;
const float OFFSET2 = 3.2307692308;
const float G0 = 0.2270270270;
const float G1 = 0.3162162162;
const float G2 = 0.0702702703;

vec3 fetchClamped(ivec2 p, ivec2 last)
{
    return texelFetch(text, clamp(p, ivec2(0), last), 0).rgb;
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (amount <= 0.0) {
        fragColor = vec4(texelFetch(text, p, 0).rgb, 1.0);
        return;
    }
    ivec2 last = textureSize(text, 0) - 1;
    ivec2 axis = dir == 0 ? ivec2(1, 0) : ivec2(0, 1);
    vec3 sum;
    if (amount == 1.0) {
        sum = texelFetch(text, p, 0).rgb * W0;
        sum += (fetchClamped(p + axis * NEAR, last) + fetchClamped(p - axis * NEAR, last)) * W1;
        sum += (fetchClamped(p + axis * FAR, last) + fetchClamped(p - axis * FAR, last)) * W2;
    } else {
        vec2 stride = vec2(axis) * (2.0 * amount) / vec2(last + 1);
        sum = texture(text, uv).rgb * G0;
        sum += (texture(text, uv + stride * OFFSET1).rgb + texture(text, uv - stride * OFFSET1).rgb) * G1;
        sum += (texture(text, uv + stride * OFFSET2).rgb + texture(text, uv - stride * OFFSET2).rgb) * G2;
    }
    fragColor = vec4(sum, 1.0);
}
