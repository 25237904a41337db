#pragma once
// The base-filter tests use the shared row-filter test helpers.

#include "RowFilterTestGraph.h"
