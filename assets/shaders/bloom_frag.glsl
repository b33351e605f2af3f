#version 430 core

// Adds the blurred bright parts to the scene and maps the sum back into
// range with an exposure curve scaled so that white stays white.
uniform sampler2D scene;
uniform sampler2D bloomBlur;
uniform float exposure;

in vec2 uv;
out vec4 fragColor;

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 hdr = texelFetch(scene, p, 0).rgb + texelFetch(bloomBlur, p, 0).rgb;
    float e = max(exposure, 1e-3);
    vec3 mapped = (vec3(1.0) - exp(-hdr * e)) / (1.0 - exp(-e));
    fragColor = vec4(mapped, 1.0);
}
