// Windows and message boxes belong to the user-interface thread. Another
// thread that opens one says so in the log (area "thread"), with both
// threads' ids, so that the fault shows where it is made.
#pragma once

namespace tavelo {

// True on the user-interface thread, and before the runtime has one. Otherwise
// a line in the log names the operation and both threads, and false.
bool CheckOnUiThread(const char* operation);

}  // namespace tavelo
