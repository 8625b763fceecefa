// The mouse on the screens' key bars and list windows: the console's sample and
// fresh-press rule under the names the screens use.
#pragma once

#include "console/mouse.h"

namespace corvalin {

using console::FreshPress;
using console::MouseSample;

}  // namespace corvalin
