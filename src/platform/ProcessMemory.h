#pragma once

#include <QList>
#include <QtGlobal>

// What the program holds in memory as the system counts it: the
// proportional set size (each shared page split among the processes sharing
// it), read from /proc. The engine's processes (renderers, the zygote) are
// children of the program, so "the whole program" is this process and every
// process under it.
namespace ProcessMemory {

// The proportional set size of one process in bytes; -1 when it cannot be read.
qint64 pss(qint64 pid);

// Every process under pid: children, their children and so on.
QList<qint64> descendants(qint64 pid);

// pid and everything under it, in bytes; -1 when not even pid could be read.
// Processes that end while being read are left out.
qint64 treePss(qint64 pid);

// This program and its engine's processes.
qint64 programPss();

} // namespace ProcessMemory
