#pragma once

// Thrown to give up a user command quietly after its own message (if any) was
// shown. Every slot or event handler catches it; it never crosses the event loop.
struct SilentAbort {};
