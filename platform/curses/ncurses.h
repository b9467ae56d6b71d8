// ncurses, for the files that call it. curses.h declares a
// struct screen at file scope, which would clash with the namespace of the screen folder: it is
// given another name here. Only its pointer (SCREEN*) passes to the library's C functions, so
// the name is never seen outside this program.
#pragma once

#define screen ncurses_screen_struct
#include <curses.h>
#undef screen
