// The mark-note panel: what it hands over on each way of closing, and its timer.
