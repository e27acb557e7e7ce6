// ROSTRA: the start and end calls of the console. Both may be called more
// than once; the services they manage also start by themselves on first
// use, since the device libraries never call them.
#pragma once

void ROSTRASTART(void);
void ROSTRASTOP(void);
