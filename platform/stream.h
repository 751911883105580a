// The stream back end: the game shown to a host program (the browser server)
// over an inherited socket in the stream protocol (platform/stream_protocol.h),
// with the real clock. The host names the descriptor in VELMORA_STREAM_FD.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

constexpr const char* kStreamFdVariable = "VELMORA_STREAM_FD";

// The back end on a connected socket (or a pipe pair: keys are read from fd
// and messages written to outFd). It owns neither descriptor.
std::unique_ptr<Backend> OpenStream(int fd, int outFd);

// The back end on the descriptor named by VELMORA_STREAM_FD; null when the
// variable is not set, and null with `error` set when it names no open socket.
std::unique_ptr<Backend> OpenStreamFromEnvironment(std::string& error);

}  // namespace platform
