#version 430 core

// One direction of a separable blur over a screen-sized image. "amount" sets
// the reach: 0 leaves the image as it is, 1 (the bloom passes) spreads a texel
// over five texels each side, values between (the end screens) reach less.
uniform sampler2D text;
uniform int dir;
uniform float amount;

in vec2 uv;
out vec4 fragColor;

// Five whole-texel taps: plain fetches are the cheapest reads, and there is
// no branch, since a software rasteriser runs every branch anyway. At full
// amount the taps are 2 and 5 texels out; repeated passes fill every texel
// in between because 2 and 5 share no factor.
const float NEAR = 2.0;
const float FAR = 5.0;
const float W0 = 0.30;
const float W1 = 0.22;
const float W2 = 0.13;

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(text, 0) - 1;
    ivec2 axis = ivec2(1 - dir, dir);
    ivec2 near = axis * int(NEAR * amount + 0.5);
    ivec2 far = axis * int(FAR * amount + 0.5);
    vec3 sum = texelFetch(text, p, 0).rgb * W0;
    sum += (texelFetch(text, min(p + near, last), 0).rgb + texelFetch(text, max(p - near, ivec2(0)), 0).rgb) * W1;
    sum += (texelFetch(text, min(p + far, last), 0).rgb + texelFetch(text, max(p - far, ivec2(0)), 0).rgb) * W2;
    fragColor = vec4(sum, 1.0);
}
