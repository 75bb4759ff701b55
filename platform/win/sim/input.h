// Simulated keyboard and mouse input, and how it reaches the hook stand-in
// of whichever process installed one (platform/hook): a process that hooks a
// window registers it on the desktop and sets its input handler; input fed
// anywhere on the desktop is then handed to that handler, in its own process
// (through the process's message channel) or directly when it is ours.
// Thread-safe.
#pragma once

#include <functional>

#include "platform/win/win32_user.h"

namespace platform::win::sim {

enum class InputKind : uint32_t {
  kKey = 1,    // a key press
  kMove = 2,   // a mouse move
  kClick = 3,  // a button press and release
};

struct InputEvent {
  InputKind kind = InputKind::kKey;
  int count = 0;
};

using InputHandler = std::function<void(const InputEvent&)>;

// This process's hook: the handler runs on whichever thread receives the
// input (the message reader, a Get/PeekMessage, or the feeding thread).
void SetInputHandler(InputHandler handler);
// Records `hwnd` (a window of this process) as hooked, so that input fed by
// any process reaches this process. False when the desktop cannot be written.
bool RegisterHook(HWND hwnd);
// Forgets the hook on `hwnd`, or every hook of this process for NULL.
void UnregisterHooks(HWND hwnd);
// The fault switch a test sets to make installing a hook fail.
bool HookInstallFails();

// Feeds input to every process that has a hook on the desktop.
void FeedInput(const InputEvent& event);
// Hands input to this process's handler (used for input from elsewhere).
void DeliverInputLocally(const InputEvent& event);

}  // namespace platform::win::sim
