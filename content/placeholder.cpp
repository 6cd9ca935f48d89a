namespace sv {}
