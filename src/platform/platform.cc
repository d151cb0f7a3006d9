/*
 * Keeps one pointer per service type in a function-local static, which the accessors read and the
 * scoped guards swap and restore.
 */
#include "platform/platform.h"

#include <cassert>

namespace {

template <typename Service>
Service*& slot() {
  static Service* service = nullptr;
  return service;
}

}  // namespace

Console& console() {
  assert(slot<Console>() != nullptr);
  return *slot<Console>();
}

Disk& disk() {
  assert(slot<Disk>() != nullptr);
  return *slot<Disk>();
}

Launcher& launcher() {
  assert(slot<Launcher>() != nullptr);
  return *slot<Launcher>();
}

template <typename Service>
ScopedService<Service>::ScopedService(Service* service)
    : old_(slot<Service>()) {
  // Guards on one service must end in reverse order of creation, or a stale pointer returns.
  slot<Service>() = service;
}

template <typename Service>
ScopedService<Service>::~ScopedService() {
  slot<Service>() = old_;
}

template class ScopedService<Console>;
template class ScopedService<Disk>;
template class ScopedService<Launcher>;
