// The clipboard, as the handlers read it.
#pragma once

#include "text/text.h"

namespace tavelo {

// The clipboard's text, or the empty text when it holds none or cannot be opened.
Text ClipboardText();

}  // namespace tavelo
