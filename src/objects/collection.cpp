/*
 * Reports a collection's failure as a run-time error located at CollectionError's caller.
 */
#include "collection.h"

#include "support/terminate.h"

void CollectionError(int code, int) {
  RunError(212 - code, CallSite(__builtin_return_address(0)));
}
