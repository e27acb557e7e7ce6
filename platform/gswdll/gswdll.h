// GSWDLL: the charting server. Graphs are drawn in the window last measured
// with GSWWINDOWWIDTH or GSWWINDOWHEIGHT, in its client pixels with the
// origin at the bottom left and y upwards. A drawing is collected call by
// call and replaces the picture on screen only at GSWDRAWBOX58, so a
// drawing that stops early leaves the graph as it was.
#pragma once

#include "windows.h"

// Counted: the server stays while any opener has not closed it.
void GSWOPENSERVER(LPCSTR arguments, LPCSTR mode);
void GSWCLOSESERVER();

double GSWWINDOWWIDTH(HWND window);
double GSWWINDOWHEIGHT(HWND window);

// A graph area at (x, y) of width x height in the measured window; its id,
// or 0 when there is no window to draw in.
WORD GSWOPENGRAPH(double x, double y, double width, double height, double resolution, WORD kind,
                  WORD flags, LPCSTR name);
// 0 selects the graph opened last; starts a new drawing.
void GSWSELECTGRAPH(WORD graph);
void GSWCLOSEGRAPH(WORD graph);
double GSWGRAPHWIDTH();
double GSWGRAPHHEIGHT();

void GSWTEXTMODE(WORD mode, WORD angle, WORD weight, WORD flags);
// Text centred (align 2), left- (1) or right-aligned (3) at x, hanging
// from y; size is the character height.
void GSWDRAWTEXT(double x, double y, WORD style, WORD size, WORD align, LPCSTR text);
// `rows` samples of `series` values each (row after row); colours are codes
// of the 16-colour palette, one per series. The other arrays are accepted
// as the history windows pass them (x offsets, markers, labels).
void GSWSETDATA(WORD rows, WORD series, const double* values, const double* offsets,
                const WORD* markers, const WORD* lineStyles, const void* labels,
                const WORD* colours);
// The value-to-height scale of the plot.
void GSWSETDOUBLE48(double scale);
// An axis from (x, y): orientation 0 across, 2 upwards; `divisions` steps
// with ticks of `tick` length.
void GSWDRAWAXIS(double x, double y, double length, double tick, WORD divisions, WORD orientation,
                 WORD style, WORD tickStyle, WORD flags);
// `count` labels start, start + step, ... placed dx apart from (x, y);
// height is the label height.
void GSWXNUMBERS(double x, double y, double dx, double width, double height, double start,
                 double step, WORD decimals, WORD count, WORD flags, WORD size, WORD align);
void GSWYNUMBERS(double x, double y, double dy, double width, double height, double start,
                 double step, WORD decimals, WORD count, WORD flags, WORD size, WORD align);
// Plots the series as lines, point i at (x + i * dx, y + value * scale),
// frames the plot, and shows the drawing.
void GSWDRAWBOX58(double x, double y, double dx, WORD style, WORD flags);
