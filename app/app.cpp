/*
 * Holds a single zero-initialised integer in its own namespace.
 */
namespace app_anchor {
int unused = 0;
}
