// The places a user presses to drag the docked windows: the title labels and
// title strips of both windows.
#pragma once

#include <windows.h>

#include <string>

#include "running_program.h"

enum class Grip { ListTitleLabel, ListTitleStrip, MainTitleStrip, MainTitleLabel };

inline constexpr Grip kAllGrips[] = {Grip::ListTitleLabel, Grip::ListTitleStrip,
                                     Grip::MainTitleStrip, Grip::MainTitleLabel};

// The screen point inside the grip, clear of everything lying on it; false
// when the grip is not at its designed place.
bool GripPoint(const RunningProgram& program, Grip grip, POINT* at);

std::string GripName(Grip grip);
