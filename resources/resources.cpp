// The resource data itself is generated at build time; this unit only gives the
// library a translation unit of its own.
namespace marquetide_resources {
int anchor = 0;
}
