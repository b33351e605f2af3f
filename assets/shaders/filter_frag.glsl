#version 430 core

// Bright pass: a colour glows when its dot product with "threshold" exceeds
// 1, so the vector picks which hues glow, e.g. (10, -8, -8) keeps strong
// reds and drops whites, greys and the sky.
uniform sampler2D text;
uniform vec3 threshold;

in vec2 uv;
out vec4 fragColor;

void main()
{
    vec3 color = texelFetch(text, ivec2(gl_FragCoord.xy), 0).rgb;
    float glow = smoothstep(0.8, 1.2, dot(color, threshold));
    fragColor = vec4(color * glow, 1.0);
}
