#include "VLImageNavigator.h"
