// The engines' test agent is one of the shared test helpers now
// (common/testing/testagent.h; link hubdesk_testkit). This name stays for
// the tests that still find it here.
#pragma once

#include "../../../common/testing/testagent.h"
