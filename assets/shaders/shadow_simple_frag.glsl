#version 430 core

// Depth only: the fixed-function depth write is the shadow map.
void main()
{
}
