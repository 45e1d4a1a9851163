#include "TaskRunner.h"

// Interim: the runner is not built yet; nothing makes one.
struct TaskRunner::Impl {};
TaskRunner::~TaskRunner() = default;
