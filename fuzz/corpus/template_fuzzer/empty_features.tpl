//////////// Features
header

