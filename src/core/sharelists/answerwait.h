#pragma once

namespace corvina {

// How long a list request or a search waits for its first answer. The page
// stays disabled for (wait - 2000) ms, responders delay a search answer by
// less than that, and the status text states the wait in whole seconds.
inline constexpr int AnswerWaitMs = 6000;

} // namespace corvina
