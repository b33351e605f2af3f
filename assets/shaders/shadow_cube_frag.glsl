#version 430 core

uniform vec3 lightPos;
uniform float farPlane;

in vec3 fragWorldPos;

void main()
{
    // The map stores the distance to the light, scaled into 0 to 1.
    gl_FragDepth = length(fragWorldPos - lightPos) / farPlane;
}
