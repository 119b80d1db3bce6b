namespace utilities_anchor {
int unused = 0;
}
