#version 430 core

// One direction of a separable blur over a screen-sized image. "amount" sets
// the reach: 0 leaves the image as it is, 1 (the bloom passes) reaches three
// or four texels out, values between (the end screens) reach less.
uniform sampler2D text;
uniform int dir;
uniform float amount;

in vec2 uv;
out vec4 fragColor;

// Three whole-texel taps and no branch: plain fetches are the cheapest reads
// for a software rasteriser, which runs every branch anyway. Alternate rows
// (or columns) reach 3 or 4 texels out; the passes in the other direction
// mix those rows, so repeated passes fill every texel in between.
const float WCENTRE = 0.5;
const float WSIDE = 0.25;

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(text, 0) - 1;
    ivec2 axis = ivec2(1 - dir, dir);
    int across = p.y * (1 - dir) + p.x * dir;
    ivec2 step = axis * int((3.0 + float(across & 1)) * amount + 0.5);
    vec3 sum = texelFetch(text, p, 0).rgb * WCENTRE;
    sum += (texelFetch(text, min(p + step, last), 0).rgb + texelFetch(text, max(p - step, ivec2(0)), 0).rgb) * WSIDE;
    fragColor = vec4(sum, 1.0);
}
