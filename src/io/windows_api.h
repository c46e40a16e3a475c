// The Win32 API for the few places that call it, without what clashes with standard C++: the
// min and max macros, and the LoadImage macro that would rename ExecutableImage::LoadImage.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef LoadImage
#endif
