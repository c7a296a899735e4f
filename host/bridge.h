// The host message bridge: named JSON messages to and from the Java host.
//
// Outbound: send() builds {"calling_method_name": name, "calling_method_params": {...}}
// (params only when given), serialises it compact and ASCII-escaped, records a
// "send" trace event and hands the text to the installed transport (the JNI
// library's Java call, or a program's own). No transport: dropped silently.
//
// Inbound: receive() is the one entry for host envelopes (the JNI function and
// the driver's `host JSON` line). The first live registration whose name
// matches gets the message, as a one-shot action on its target in the next
// action update. Registrations hold weak references: a released target is
// skipped. A message carrying the report parameter (setReport) is a report
// instead, taken whichever registration of its name matched.
//
// Main thread only; no locks.
#pragma once
#include "engine/core/node.h"
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace host {

using Params = std::map<std::string, std::string>;
// params is null when the message had none.
using Handler = std::function<void(engine::Node* target, const Params* params)>;
using Transport = std::function<void(const std::string& text)>;
// The report parameter's value as compact JSON ("\"90\"", "120", "null", ...).
using Report = std::function<void(const std::string& valueJson)>;

// Empty name sends nothing.
void send(const std::string& name, const Params* params = nullptr);
// Replaces the outbound transport; an empty function drops every message.
void setOutbound(Transport t);

// Appends to the process-wide ordered list.
void addHandler(const std::string& group, const std::string& name, engine::Node* target, Handler h);
void removeGroup(const std::string& group);
// Entries of a group, dead ones included.
size_t handlerCount(const std::string& group);

// A message whose params carry `param` runs `report` at once instead of a
// handler, as soon as any registration of its name matches, live or not:
// only a queued call needs its target. One rule; an empty function removes it.
void setReport(const std::string& param, Report report);

void receive(const std::string& text);

// Drops every registration and the report rule (the transport stays: a
// program installs it once).
void resetForTests();

// Scene height in device pixels: the view's vertical scale times the window
// height in pixels, truncated. 0 without a view.
int sceneHeightPixels();

// UTF-16 (as Java strings hold it) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16_t* s, size_t n);

} // namespace host
