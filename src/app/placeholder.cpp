namespace cb { int uiPlaceholder() { return 0; } }
